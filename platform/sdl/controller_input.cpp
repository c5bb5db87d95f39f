/*
 * Merges up to eight controllers into one motion reading and one button mask. handle() fills and
 * empties the slots of open_ as SDL announces devices, and read() polls whatever the slots hold at
 * that moment. Back alone travels as an event, because the keyboard port needs its press and
 * release, not its state.
 */
#include "platform/sdl/controller_input.h"

namespace {

// Half of a trigger's travel, as the page takes a trigger's value above 0.5.
constexpr int16_t triggerPressed = 16384;

bool held(SDL_GameController* controller, SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(controller, button) != 0;
}

bool pulled(SDL_GameController* controller, SDL_GameControllerAxis trigger) {
    return SDL_GameControllerGetAxis(controller, trigger) > triggerPressed;
}

}  // namespace

// `escape` is written only when the result is true. Device events return false even though they
// are handled here.
bool ControllerInput::handle(const SDL_Event& event, bool& escape) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            for (SDL_GameController*& slot : open_) {
                // The first free slot takes the controller; with all eight in use it is ignored. A
                // failed open leaves the slot null and free.
                if (slot == nullptr) {
                    // A controller SDL cannot open (gone again already) is simply not there.
                    slot = SDL_GameControllerOpen(event.cdevice.which);
                    break;
                }
            }
            return false;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (SDL_GameController*& slot : open_) {
                // On removal `which` is an instance ID, whereas on arrival it is a device index,
                // so the two can't be compared directly.
                if (slot != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                                           slot)) == event.cdevice.which) {
                    SDL_GameControllerClose(slot);
                    slot = nullptr;
                }
            }
            return false;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (event.cbutton.button != SDL_CONTROLLER_BUTTON_BACK) {
                return false;
            }
            escape = event.type == SDL_CONTROLLERBUTTONDOWN;
            return true;
        default:
            return false;
    }
}

ControllerInput::Reading ControllerInput::read() {
    int32_t horizontalParts = 0;
    int32_t verticalParts = 0;
    uint16_t buttons = 0;
    for (SDL_GameController* controller : open_) {
        if (controller == nullptr) {
            continue;
        }
        horizontalParts +=
            stickParts(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
        verticalParts +=
            stickParts(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
        if (held(controller, SDL_CONTROLLER_BUTTON_LEFTSHOULDER) ||
            pulled(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT)) {
            // Bits are only ever set, so a button stays held while at least one controller holds
            // it.
            buttons |= 1;
        }
        if (held(controller, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) ||
            pulled(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) {
            buttons |= 2;
        }
        if (held(controller, SDL_CONTROLLER_BUTTON_A)) {
            buttons |= 4;
        }
    }
    // One take per axis gets the sum of all sticks, and gets 0 when no controller is open.
    return {horizontal_.take(horizontalParts), vertical_.take(verticalParts), buttons};
}

// exitProgram calls this before SDL_Quit, while the handles are still valid. Nulling each slot
// keeps a second call from closing it twice.
void ControllerInput::closeAll() {
    for (SDL_GameController*& slot : open_) {
        if (slot != nullptr) {
            SDL_GameControllerClose(slot);
            slot = nullptr;
        }
    }
}
