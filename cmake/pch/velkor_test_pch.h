// The windows' common headers and GoogleTest's (precompiled once for every
// test). QtTest stays out: its headers read a macro that differs from one
// test folder to the next.
#pragma once
#include "velkor_pch.h"

#include <gtest/gtest.h>
