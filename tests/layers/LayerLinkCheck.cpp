// Linked with every object of one layer's library and nothing of the layers
// above; it runs only to show which shared libraries it needs.
int main()
{
    return 0;
}
