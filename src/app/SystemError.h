#pragma once

#include <QString>

#include <cstring>

// The system's own text for an error number (errno), as every message of the
// program that reports a failed system call shows it.
inline QString systemErrorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}
