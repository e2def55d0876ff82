#pragma once

// The fields the paste commands type into, in the order of the paste buttons.
enum class PasteField {
    Subject = 0,
    UserName = 1,
    Password = 2,
    Message = 3,
};
