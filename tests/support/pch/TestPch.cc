// The precompiled header of the tests is built with this program, compiled as the test programs are.
int main()
{
    return 0;
}
