// The elementary functions of the engine and the model, from the project's own
// sources: each the double nearest to the exact value (correctly rounded to
// nearest), computed with double additions and multiplications alone, in the
// same order on every target, so that its bits do not depend on a platform's
// mathematics library or on its processor. They follow the usual rules for
// the special values (NaN, infinities, signed zeros) and do not set errno.
#pragma once

namespace elementary {

double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan2(double y, double x);
double exp(double x);
double log(double x);
double pow(double x, double y);

}  // namespace elementary
