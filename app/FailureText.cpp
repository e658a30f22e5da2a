#include "app/FailureText.h"

#include "text/CommandError.h"

#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

namespace tarnwort {

TMessage FailureOf(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const TCommandError& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return {TReason::OutOfMemory};
    } catch (const std::length_error&) {
        return {TReason::TooLongForMemory};
    } catch (const std::out_of_range&) {
        return {TReason::OutOfRange};
    } catch (const std::invalid_argument&) {
        return {TReason::InvalidArgument};
    } catch (const std::system_error& e) {
        return {TReason::SystemError, {std::to_string(e.code().value())}};
    } catch (const std::bad_cast&) {
        return {TReason::BadCast};
    } catch (const std::exception&) {
        return {TReason::Unexpected};
    } catch (...) {
        return {TReason::Unknown};
    }
}

std::string FailureText(std::exception_ptr failure) {
    return GermanOf(FailureOf(failure));
}

std::string WithFullStop(std::string utf8) {
    // The last byte of a multi-byte character is 0x80 or more, so greater than 46 as well.
    if (!utf8.empty() && static_cast<unsigned char>(utf8.back()) > '.') {
        utf8.push_back('.');
    }
    return utf8;
}

}  // namespace tarnwort
