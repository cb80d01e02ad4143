// Locale-independent number texts shared by the parameter display and parsing code. Pure functions;
// any thread except the audio thread (they allocate).
#pragma once

#include <string>

/// value with a fixed number of decimals ("%.*f"), never a negative zero ("-0.0" becomes "0.0").
std::string formatFixed(double value, int decimals);

/// Decimals that show a value on a grid of this step: 1 -> 0, 0.1 -> 1, 0.25 -> 2, 0.0001 -> 4.
int decimalsForStep(double step);

/// Reads the first number in text (after any leading non-numeric characters such as "R " or "H ").
/// When end is given it receives the position just after the number.
bool parseLeadingNumber(const char* text, double& value, const char** end = nullptr);
