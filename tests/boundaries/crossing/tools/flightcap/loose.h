// A flightcap file in no room.
#pragma once
