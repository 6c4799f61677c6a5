/* The start-up peer: a plain C program that does what ilo_10 does when its
 * standard input is at its end, with the same writes of the same bytes
 * (banner, level question, first prompt, the line end that stands in for
 * ENTER) and the same one read, and nothing else. Its factors are fixed;
 * the program's own are drawn, and have one or two digits. */

#include <unistd.h>

static void Put(const char* bytes, unsigned long size) {
  while (size > 0) {
    ssize_t n = write(1, bytes, size);
    if (n <= 0) _exit(1);
    bytes += n;
    size -= (unsigned long)n;
  }
}

#define PUT(text) Put(text, sizeof(text) - 1)

int main(void) {
  char entry[256];
  PUT("--== Iloczynek - wersja 10.0 ==--\r\n");
  PUT("Iloczynek - cwiczenie tabliczki mnozenia, wolne oprogramowanie na "
      "licencji MIT\r\n");
  PUT("\r\n");
  PUT("Ktory poziom wybierasz: 1 - podstawowy, 2 - rozszerzony: ");
  if (read(0, entry, sizeof entry) != 0) return 2; /* expects no input */
  PUT("\r\n1) 9 x 10 = ");
  PUT("\r\n");
  return 0;
}
