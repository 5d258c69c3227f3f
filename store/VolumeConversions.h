#pragma once
#include <cstdint>

// Amounts are stored in millilitres. Each conversion multiplies by the factor of the U.S. (0)
// or Imperial (1) measurement system; any other system value gives 0.
double MillilitresToOunces(double amount, uint8_t measurementSystem);
double OuncesToMillilitres(double amount, uint8_t measurementSystem);
double MillilitresToGallons(double amount, uint8_t measurementSystem);
double GallonsToMillilitres(double amount, uint8_t measurementSystem);
double OuncesToGallons(double amount, uint8_t measurementSystem);
double GallonsToOunces(double amount, uint8_t measurementSystem);
