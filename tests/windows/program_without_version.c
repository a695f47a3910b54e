// A program with no resources, on which the version check must fail.
int main(void)
{
    return 0;
}
