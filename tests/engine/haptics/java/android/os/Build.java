package android.os;

/** Test stand-in: the API level the bridge reads. Not final, so tests can pick the level. */
public final class Build {
    private Build() {}

    public static final class VERSION {
        private VERSION() {}

        public static int SDK_INT = 26;
    }
}
