// A rule's version: a whole number that fits 32 bits, as the rule base and the exchange file
// keep it, so that what a save stores an export writes unchanged.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace zelmo::rulebase {

// The version a number stands for: itself when it is whole and fits 32 bits, else nothing.
std::optional<int32_t> wholeVersion(double number);

// Why a version as shown (the box's text, or the stored value) cannot be kept:
// "Version 4.5 is no whole number from -2147483648 to 2147483647."
QString versionThatDoesNotFit(const QString& shown);

}  // namespace zelmo::rulebase
