// SPDX-License-Identifier: MIT
// -Wextra: an unused parameter.
int probe(int unused)
{
    return 0;
}
