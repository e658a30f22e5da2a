#include "app/FailureText.h"

#include "text/CommandError.h"

#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

namespace tarnwort {

std::string FailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const TCommandError& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        return "Zu wenig Arbeitsspeicher";
    } catch (const std::length_error&) {
        return "Der Text ist zu lang für den verfügbaren Speicher";
    } catch (const std::out_of_range&) {
        return "Ein Wert liegt außerhalb des gültigen Bereichs";
    } catch (const std::invalid_argument&) {
        return "Ungültiges Argument";
    } catch (const std::system_error& e) {
        return "Systemfehler " + std::to_string(e.code().value());
    } catch (const std::bad_cast&) {
        return "Ungültige Typumwandlung";
    } catch (const std::exception&) {
        return "Ein unerwarteter Fehler ist aufgetreten";
    } catch (...) {
        return "Ein unbekannter Fehler ist aufgetreten";
    }
}

std::string WithFullStop(std::string utf8) {
    // The last byte of a multi-byte character is 0x80 or more, so greater than 46 as well.
    if (!utf8.empty() && static_cast<unsigned char>(utf8.back()) > '.') {
        utf8.push_back('.');
    }
    return utf8;
}

}  // namespace tarnwort
