// Process entry. The application object takes over once it exists.
int main() { return 0; }
