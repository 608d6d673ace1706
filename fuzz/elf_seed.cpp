// A small executable with a presentation block section, as a seed for the
// executable patcher's fuzz target.
__attribute__((section("textshow_block"), used)) static unsigned char block[38101] = {1};
int main() { return block[0] - 1; }
