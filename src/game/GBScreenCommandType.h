#pragma once

namespace graphics {

// The kinds of change a board view runs; the model names them too.
enum GBScreenCommandType {
    GB_QUEUE_SQUARE_TYPE = 0,
    GB_CLEAR_MOVE_SQUARE = 1,
    GB_RESET_BOARD = 2,
    GB_SET_SQUARE_NUMBER = 3,
    GB_SET_SQUARE_NUMBER_VISIBLE = 4,
    GB_SET_LAST_MOVE = 5,
    GB_SET_SQUARE_TYPE = 6,
    GB_SHOW_CLEAR_SCREEN = 7,
    GB_CLEAR_MARKS = 8,
    GB_DRAW_ADVICE = 9,
    GB_UNDRAW_ADVICE = 10
};

} // namespace graphics
