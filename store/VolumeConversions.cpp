#include "store/VolumeConversions.h"

namespace {
// The factors are literals, not quotients, so that results match the figures the program has
// always shown to the last digit.
double Convert(double amount, uint8_t measurementSystem, double us, double imperial)
{
    switch (measurementSystem) {
    case 0: return amount * us;
    case 1: return amount * imperial;
    default: return 0;
    }
}
} // namespace

double MillilitresToOunces(double amount, uint8_t system)
{
    return Convert(amount, system, 0.033814022544627127907, 0.035195079727854047518);
}
double OuncesToMillilitres(double amount, uint8_t system) { return Convert(amount, system, 29.5735297, 28.4130625); }
double MillilitresToGallons(double amount, uint8_t system)
{
    return Convert(amount, system, 0.00026417205124155845809, 0.00021996924829908778049);
}
double GallonsToMillilitres(double amount, uint8_t system) { return Convert(amount, system, 3785.4118, 4546.09); }
double OuncesToGallons(double amount, uint8_t system) { return Convert(amount, system, 0.0078125, 0.00625); }
double GallonsToOunces(double amount, uint8_t system) { return Convert(amount, system, 128, 160); }
