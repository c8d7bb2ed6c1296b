// The precompiled headers are made for this (empty) source's target, and
// every other target of the same kind reuses them.
