#pragma once

// Sets standard output up before anything is written to it: a reader that
// has gone away makes writes fail with EPIPE instead of killing the process,
// and the whole greeting leaves in one write on every kind of output.
void prepare_output();

// Flushes and closes standard output, and ends the process with a fatal
// report if put_result (what puts answered, errno cleared before it), the
// flush or the close shows that the output was not stored, whether or not
// errno names why. A reader that has gone (EPIPE) and a standard output
// that was never open are not errors: the caller threw the output away on
// purpose.
void finish_output(int put_result);
