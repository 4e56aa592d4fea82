#pragma once

// How an open treats the folder history: a fresh open pushes the folder that was open onto the
// back history and empties the forward history; a travel comes from Back or Forward, which have
// already rearranged both lists.
enum class HistoryStep { newStep, travel };
