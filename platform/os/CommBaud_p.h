#pragma once
// Sets any line speed, standard or not (14400, 56000, 128000, 256000 have no B-constant); kept apart because the
// kernel's termios2 header cannot share a unit with <termios.h>.
namespace fx_os {
bool commSetBaud(int fd, int rate);
}
