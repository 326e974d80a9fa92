/* floor_ticker.c - the least a terminal menu with a 10 Hz ticker can do:
 * raw mode, one poll() per step on standard input with the time left to the
 * step, and one write() of the step (carriage return, delete-character, a
 * move to the last column, the new character). Enter and Escape are read
 * and Escape ends it, so bench/terminal/menu_idle.py drives it as it drives
 * the reader.
 *
 *     cc -O2 -o floor_ticker bench/terminal/floor_ticker.c
 *     bench/terminal/menu_idle.py --floor ./floor_ticker
 */
#include <poll.h>
#include <stdint.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static int64_t NowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

int main(void)
{
    struct termios saved, raw;
    tcgetattr(0, &saved);
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    static const char text[] = "Nowy numer juz w sprzedazy - zajrzyj do menu ";
    unsigned position = 0;
    int64_t next = NowMs() + 100;
    for (;;) {
        int64_t left = next - NowMs();
        struct pollfd p = {0, POLLIN, 0};
        if (left > 0 && poll(&p, 1, (int)left) > 0) {
            char key;
            if (read(0, &key, 1) == 1 && key == 0x1b) break;
            continue;
        }
        char step[] = "\r\x1b[P\x1b[80Gx";
        step[sizeof step - 2] = text[position++ % (sizeof text - 1)];
        if (write(1, step, sizeof step - 1) < 0) break;
        next += 100;
    }
    tcsetattr(0, TCSANOW, &saved);
    return 0;
}
