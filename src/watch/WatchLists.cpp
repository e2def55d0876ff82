/*
 * Defines the interface's virtual destructor, so implementations can be deleted through it.
 */
#include "watch/WatchLists.h"

WatchLists::~WatchLists() = default;
