#!/usr/bin/env python3
"""Golden values for GoldenArithmeticTest.cpp, computed apart from the engine.

Python's float is IEEE binary64 with every operation rounded on its own (no
fused multiply-add); math.sqrt is correctly rounded. The formulas below are
written out from the rules of a step, in their order of operations. For each
input the script checks that the plausible reorderings (G*m*m/r^2,
m*m/(dx^2+dy^2), dx/r*F, F*dt/M, the centre of mass as xa + (xb-xa)*mb/M, the
cube root as cbrt or pow, ...) give other bits, and, with mpmath, that the
library's log and exp are correctly rounded for the merged diameters, so any
correct library gives the same values. Run it to print the expected values.
"""
import math

G = 6.67384e-11


def attract(ax, ay, am, ad, bx, by, bm, bd):
    """(fx, fy, touch): the amounts taken from A's force and added to B's."""
    dx = ax - bx
    dy = ay - by
    r = math.sqrt(dy * dy + dx * dx)
    f = ((am * bm) / (r * r)) * G
    k = f / r
    return dx * k, dy * k, r * 2.0 < ad + bd


def attract_reorderings(ax, ay, am, bx, by, bm):
    dx = ax - bx
    dy = ay - by
    r2 = dy * dy + dx * dx
    r = math.sqrt(r2)
    f = ((am * bm) / (r * r)) * G
    rh = math.hypot(dx, dy)
    fh = ((am * bm) / (rh * rh)) * G

    def along(force, dist=r):
        return dx * (force / dist), dy * (force / dist)

    return {
        "G*m*m/r^2": along(((G * am) * bm) / (r * r)),
        "m*m*G/r^2": along(((am * bm) * G) / (r * r)),
        "m*m/(dx^2+dy^2)": along(((am * bm) / r2) * G),
        "m*m/r/r": along((((am * bm) / r) / r) * G),
        "m*(m/r^2)": along((am * (bm / (r * r))) * G),
        "dx/r*F": ((dx / r) * f, (dy / r) * f),
        "dx*F/r": ((dx * f) / r, (dy * f) / r),
        "hypot": along(fh, rh),
        "m*m/r^3": (dx * (((am * bm) / (r * r * r)) * G), dy * (((am * bm) / (r * r * r)) * G)),
    }


def merged_diameter(da, db):
    s = (da * da * da + db * db * db) / 8.0
    return math.exp(math.log(s) / 3.0) * 2.0


def diameter_reorderings(da, db):
    cubes = da * da * da + db * db * db
    s = cubes / 8.0
    return {
        "cbrt(s)*2": math.cbrt(s) * 2.0,
        "pow(s,1/3)*2": (s ** (1.0 / 3.0)) * 2.0,
        "cbrt(sum)": math.cbrt(cubes),
        "pow(sum,1/3)": cubes ** (1.0 / 3.0),
        "exp(log(sum)/3)": math.exp(math.log(cubes) / 3.0),
        "exp(log(s)*(1/3))*2": math.exp(math.log(s) * (1.0 / 3.0)) * 2.0,
    }


def centre(ma, a, mb, b):
    return (ma * a + mb * b) / (ma + mb)


def centre_reorderings(ma, a, mb, b):
    m = ma + mb
    return {
        "a+(b-a)*mb/M": a + (b - a) * (mb / m),
        "ma/M*a+mb/M*b": (ma / m) * a + (mb / m) * b,
        "ma*a/M+mb*b/M": (ma * a) / m + (mb * b) / m,
    }


def merge(a, b):
    """Body dicts; b merges into a."""
    name = a["name"] + "#" + b["name"] if a["m"] > b["m"] else b["name"] + "#" + a["name"]
    out = dict(a)
    out["name"] = name
    for key in ("x", "y", "vx", "vy"):
        out[key] = centre(a["m"], a[key], b["m"], b[key])
    out["m"] = a["m"] + b["m"]
    out["d"] = merged_diameter(a["d"], b["d"])
    return out


def move(f, m, v, p, dt):
    v = (f / m) * dt + v
    return v, v * dt + p


def move_reorderings(f, m, v, p, dt):
    out = {}
    for label, v1 in (("F*dt/M", (f * dt) / m + v), ("F*(dt/M)", f * (dt / m) + v), ("F/(M/dt)", f / (m / dt) + v)):
        out[label] = (v1, v1 * dt + p)
    out["old speed moves"] = ((f / m) * dt + v, v * dt + p)
    return out


def calc_step(bodies, dt, merged_force="A's", attract=attract, move=move):
    """The single-thread step on a list of body dicts. merged_force: what the
    survivor of a merge keeps, "A's" (the rule), "none" or "both" (A's + B's);
    attract and move: the pair force and the motion to use."""
    bodies = [dict(b, fx=0.0, fy=0.0) for b in bodies]
    last = len(bodies) - 2
    for i in range(last + 1):
        j = i + 1
        while j <= len(bodies) - 1:
            a, b = bodies[i], bodies[j]
            fx, fy, touch = attract(a["x"], a["y"], a["m"], a["d"], b["x"], b["y"], b["m"], b["d"])
            a["fx"] = a["fx"] - fx
            a["fy"] = a["fy"] - fy
            b["fx"] = b["fx"] + fx
            b["fy"] = b["fy"] + fy
            if touch:
                bodies[i] = merge(a, b)
                if merged_force == "none":
                    bodies[i]["fx"] = bodies[i]["fy"] = 0.0
                elif merged_force == "both":
                    bodies[i]["fx"] = a["fx"] + b["fx"]
                    bodies[i]["fy"] = a["fy"] + b["fy"]
                del bodies[j]
            else:
                j += 1
    for b in bodies:
        b["vx"], b["x"] = move(b["fx"], b["m"], b["vx"], b["x"], dt)
        b["vy"], b["y"] = move(b["fy"], b["m"], b["vy"], b["y"], dt)
    return bodies


def reordered_attract(label):
    """attract() with one reordering of attract_reorderings()."""
    def pair(ax, ay, am, ad, bx, by, bm, bd):
        fx, fy = attract_reorderings(ax, ay, am, bx, by, bm)[label]
        return fx, fy, attract(ax, ay, am, ad, bx, by, bm, bd)[2]
    return pair


def reordered_move(label):
    return lambda f, m, v, p, dt: move_reorderings(f, m, v, p, dt)[label]


def differ(label, value, others):
    same = [k for k, v in others.items() if v == value]
    assert not same, f"{label}: {same} give the same bits"


def check_library(da, db):
    try:
        import mpmath
    except ImportError:
        print("# mpmath missing: log and exp not checked")
        return
    mpmath.mp.prec = 200
    s = (da * da * da + db * db * db) / 8.0
    assert float(mpmath.log(mpmath.mpf(s))) == math.log(s)
    q = math.log(s) / 3.0
    assert float(mpmath.exp(mpmath.mpf(q))) == math.exp(q)


def hx(v):
    return "-" + (-v).hex() if math.copysign(1.0, v) < 0 else v.hex()


# Pair force.
PAIR = dict(ax=197771134433.36206, ay=5716586328.173309, am=2.1604663663263957e29,
            bx=-188181949868.52954, by=184598427376.19885, bm=4.491369056681161e29)
fx, fy, _ = attract(PAIR["ax"], PAIR["ay"], PAIR["am"], 1.0, PAIR["bx"], PAIR["by"], PAIR["bm"], 1.0)
for label, (ox, oy) in attract_reorderings(**PAIR).items():
    assert ox != fx and oy != fy, label
print("pair force: A.ForceX", hx(-fx), "A.ForceY", hx(-fy))

# Contact: discs whose radii add up to the rounded distance do not touch; each
# one unit in the last place larger, they do. Comparing squares would say
# they touch already at the first.
CONTACT = dict(ax=-524070745.81621724, ay=88458450.59190369, bx=-260089666.9038415, by=207840077.192389)
dx = CONTACT["ax"] - CONTACT["bx"]
dy = CONTACT["ay"] - CONTACT["by"]
r = math.sqrt(dy * dy + dx * dx)
print("contact: diameter", repr(r), "and", repr(math.nextafter(r, math.inf)))
assert r == 289720525.323146
assert not attract(CONTACT["ax"], CONTACT["ay"], 1.0, r, CONTACT["bx"], CONTACT["by"], 1.0, r)[2]
assert (dy * dy + dx * dx) * 4.0 < (r + r) * (r + r)
up = math.nextafter(r, math.inf)
assert attract(CONTACT["ax"], CONTACT["ay"], 1.0, up, CONTACT["bx"], CONTACT["by"], 1.0, up)[2]

# Merge.
A = dict(name="A", m=5.027501031436698e29, x=6716886732.063721, y=-134020208066.72083,
         vx=-17039.13912636583, vy=17625.061311417907, d=1534665302.596914)
B = dict(name="B", m=5.8776312166127466e29, x=172845060756.81732, y=75906769687.02692,
         vx=17558.00149201478, vy=-16064.83701400682, d=2971243170.326355)
M = merge(A, B)
for key in ("x", "y", "vx", "vy"):
    differ("merge " + key, M[key], centre_reorderings(A["m"], A[key], B["m"], B[key]))
differ("merge d", M["d"], diameter_reorderings(A["d"], B["d"]))
check_library(A["d"], B["d"])
print("merge:", M["name"], "x", hx(M["x"]), "y", hx(M["y"]), "vx", hx(M["vx"]), "vy", hx(M["vy"]),
      "m", hx(M["m"]), "d", hx(M["d"]))

# Motion.
MOVE = dict(m=7.581790483268045e27, dt=35093.79949224818,
            fx=-6.0695665897398365e25, vx=429.65531959752116, x=8840876.588553987,
            fy=-6.903738865104054e25, vy=317.5094432269326, y=-7502457.975057827)
for axis in ("x", "y"):
    v, p = move(MOVE["f" + axis], MOVE["m"], MOVE["v" + axis], MOVE[axis], MOVE["dt"])
    for label, (ov, op) in move_reorderings(MOVE["f" + axis], MOVE["m"], MOVE["v" + axis], MOVE[axis],
                                            MOVE["dt"]).items():
        assert op != p and (ov != v or label == "old speed moves"), label
    print("move", axis, "speed", hx(v), "pos", hx(p))

# One single-thread step of three bodies: the first two touch and merge.
STEP_DT = 4730.490808607815
STEP = [
    dict(name="A", m=7.935575624512964e29, x=-554434665.846636, y=-480760539.10094774, d=1930049326.977695,
         vx=17925.67568274377, vy=8670.758898196531),
    dict(name="B", m=7.405516043140399e29, x=-592790598.2347975, y=-828685236.5381476, d=774380785.195794,
         vx=-4612.888770773381, vy=-28852.48468413145),
    dict(name="C", m=6.154816631687228e29, x=193035770364.19174, y=-36870537673.07974, d=683252312.2904128,
         vx=-3871.0131888970864, vy=-6593.194637243523),
]
check_library(STEP[0]["d"], STEP[1]["d"])
after = calc_step(STEP, STEP_DT)
assert len(after) == 2


def state(bodies):
    return [[b[k] for k in ("m", "d", "fx", "fy", "vx", "vy", "x", "y")] for b in bodies]


# Forces gathered before the merge stay with the survivor, and every
# reordering of the pair force or the motion shows in the result.
for other in ("none", "both"):
    assert state(calc_step(STEP, STEP_DT, other)) != state(after), other
for label in attract_reorderings(**PAIR):
    assert state(calc_step(STEP, STEP_DT, attract=reordered_attract(label))) != state(after), label
for label in ("F*dt/M", "F*(dt/M)", "F/(M/dt)", "old speed moves"):
    assert state(calc_step(STEP, STEP_DT, move=reordered_move(label))) != state(after), label
for b in after:
    print("step:", b["name"], " ".join(f"{k} {hx(b[k])}" for k in ("m", "d", "fx", "fy", "vx", "vy", "x", "y")))
