// Linked with every object of the model library and nothing of the layers
// above; it runs only to show which shared libraries it needs.
int main()
{
    return 0;
}
