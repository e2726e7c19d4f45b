package android.os;

/**
 * Test stand-in for the vibrator service. It records every call as one line
 * of text; the methods that exist only from API level 26 throw below it.
 */
public class Vibrator {
    private static final StringBuilder calls = new StringBuilder();
    /** When set, the next vibrate call of any kind throws this message once. */
    public static String failNext = null;

    private final boolean present;
    private final boolean amplitudeControl;

    public Vibrator(boolean present, boolean amplitudeControl) {
        this.present = present;
        this.amplitudeControl = amplitudeControl;
    }

    private static void record(String call) {
        calls.append(calls.length() == 0 ? "" : "; ").append(call);
    }

    private static void checkApi(String name) {
        if (Build.VERSION.SDK_INT < 26) {
            throw new NoSuchMethodError("Vibrator." + name + " needs API level 26");
        }
    }

    private static void maybeFail() {
        if (failNext != null) {
            String message = failNext;
            failNext = null;
            throw new IllegalStateException(message);
        }
    }

    public boolean hasVibrator() {
        record("hasVibrator");
        return present;
    }

    public boolean hasAmplitudeControl() {
        checkApi("hasAmplitudeControl");
        record("hasAmplitudeControl");
        return amplitudeControl;
    }

    public void vibrate(long milliseconds) {
        maybeFail();
        record("vibrate " + milliseconds);
    }

    public void vibrate(long[] pattern, int repeat) {
        maybeFail();
        record("vibrate pattern " + VibrationEffect.join(pattern) + " repeat " + repeat);
    }

    public void vibrate(VibrationEffect effect) {
        checkApi("vibrate(VibrationEffect)");
        maybeFail();
        record("vibrate effect " + effect.description);
    }

    public void cancel() {
        record("cancel");
    }

    /** The calls since the last take, joined with "; ", and forgets them. */
    public static String takeCalls() {
        String text = calls.toString();
        calls.setLength(0);
        return text;
    }

    public static void reset() {
        calls.setLength(0);
        failNext = null;
    }
}
