// Keeps the test-support library non-empty before any helper is added to it.
namespace velinterp::test_support {
int anchor() { return 0; }
}  // namespace velinterp::test_support
