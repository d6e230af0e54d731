/* The probes are only read as files; they carry version blocks for the tests. */
int main(void) {
    return 0;
}
