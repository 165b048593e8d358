// Keeps the test-support library non-empty while its helpers are added one by one.
namespace testsupport_detail {
int anchor() { return 0; }
}  // namespace testsupport_detail
