package android.app;

import android.os.Vibrator;
import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;

/**
 * Test stand-in: an activity whose only service is the vibrator it was given
 * (or none). Activities are tracked weakly, so a test can tell whether native
 * code let go of its references to one.
 */
public class Activity {
    private static final List<WeakReference<Activity>> made = new ArrayList<>();

    private final Vibrator vibrator;
    /** When set, getSystemService throws this message. */
    public String failService = null;

    public Activity(Vibrator vibrator) {
        this.vibrator = vibrator;
        made.add(new WeakReference<>(this));
    }

    public Object getSystemService(String name) {
        if (failService != null) {
            throw new SecurityException(failService);
        }
        return "vibrator".equals(name) ? vibrator : null;
    }

    /** Collects garbage and counts the activities that something still holds. */
    public static int liveActivities() {
        for (int i = 0; i < 3; i++) {
            System.gc();
        }
        int live = 0;
        for (WeakReference<Activity> ref : made) {
            if (ref.get() != null) {
                live++;
            }
        }
        return live;
    }

    public static void reset() {
        made.clear();
    }
}
