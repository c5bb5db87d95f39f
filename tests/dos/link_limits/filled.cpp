// Initialised data of FILL_BYTES bytes, all of it in the .COM file. The index is read at run
// time so that the whole array stays.
unsigned char fill[FILL_BYTES] = {1};
volatile unsigned lastIndex = FILL_BYTES - 1;

int main() {
    return fill[lastIndex];
}
