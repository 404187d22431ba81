// SPDX-License-Identifier: MIT
// -Wpedantic: a variable-length array, which ISO C++ has not.
int probe(int n)
{
    int values[n];
    values[0] = 0;
    return values[0];
}
