#pragma once
// File failures mapped onto the error reporter's numbers.
#include "ErrorInfo.h"

class QFileDevice;

namespace vk {

// The error of the last operation on `f` (53 not found, 70 denied, 61 full,
// 57 device I/O, 75 path/file access otherwise).
ErrorInfo fileError(const QFileDevice& f);
// The same mapping from an errno value.
ErrorInfo errnoError(int errnum, const QString& what);

}  // namespace vk
