package android.os;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;

/**
 * Test stand-in for the effect factory that exists from API level 26. Calls
 * below that level throw, as the methods would be missing on such a device.
 * Every effect made is tracked weakly, so a test can tell whether native code
 * still holds references to effects it has finished with.
 */
public final class VibrationEffect {
    public static final int DEFAULT_AMPLITUDE = -1;

    private static final List<WeakReference<VibrationEffect>> made = new ArrayList<>();
    /** When set, the next factory call throws this message once. */
    public static String failNext = null;

    final String description;

    private VibrationEffect(String description) {
        this.description = description;
        made.add(new WeakReference<>(this));
    }

    private static void checkCall(String name) {
        if (Build.VERSION.SDK_INT < 26) {
            throw new NoSuchMethodError("VibrationEffect." + name + " needs API level 26");
        }
        if (failNext != null) {
            String message = failNext;
            failNext = null;
            throw new IllegalStateException(message);
        }
    }

    public static VibrationEffect createOneShot(long milliseconds, int amplitude) {
        checkCall("createOneShot");
        if (milliseconds <= 0) {
            throw new IllegalArgumentException("Timing must be > 0, got " + milliseconds);
        }
        if (amplitude != DEFAULT_AMPLITUDE && (amplitude < 1 || amplitude > 255)) {
            throw new IllegalArgumentException("Amplitude must be in 1..255, got " + amplitude);
        }
        return new VibrationEffect("oneShot " + milliseconds + " " + amplitude);
    }

    public static VibrationEffect createWaveform(long[] timings, int repeat) {
        checkCall("createWaveform");
        return new VibrationEffect("waveform " + join(timings) + " repeat " + repeat);
    }

    public static VibrationEffect createWaveform(long[] timings, int[] amplitudes, int repeat) {
        checkCall("createWaveform");
        if (timings.length != amplitudes.length) {
            throw new IllegalArgumentException("Timing and amplitude arrays must be of equal length");
        }
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < amplitudes.length; i++) {
            text.append(i == 0 ? "" : ",").append(amplitudes[i]);
        }
        return new VibrationEffect("waveform " + join(timings) + " amplitudes " + text + " repeat " + repeat);
    }

    static String join(long[] values) {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < values.length; i++) {
            text.append(i == 0 ? "" : ",").append(values[i]);
        }
        return text.toString();
    }

    /** Collects garbage and counts the effects that something still holds. */
    public static int liveEffects() {
        for (int i = 0; i < 3; i++) {
            System.gc();
        }
        int live = 0;
        for (WeakReference<VibrationEffect> ref : made) {
            if (ref.get() != null) {
                live++;
            }
        }
        return live;
    }

    public static void reset() {
        made.clear();
        failNext = null;
    }
}
