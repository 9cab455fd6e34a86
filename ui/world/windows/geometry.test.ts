import { describe, expect, it } from 'vitest';
import { BUILT_IN_SPECIALISTS, type Specialist } from '../catalog';
import { arrangement, fitToScreen, FREE_AREA, rightEdge, sideWidth, windowColour } from './geometry';

const custom: Specialist = { id: 'plumora-growth', name: 'Growth', hue: 150, desc: '', custom: true };
const byId = (id: string) => BUILT_IN_SPECIALISTS.find((specialist) => specialist.id === id)!;

/** One line per window: title, corner, size (fit when it follows its content), entrance, delay. */
const lines = (specialist: Specialist, width: number, height: number) =>
  arrangement(specialist, { width, height }).map(
    (w) => `${w.title} ${+w.x.toFixed(1)},${w.y} ${+w.width.toFixed(1)}×${w.height ?? 'fit'} ${w.entrance} ${w.delay}`,
  );

describe('window geometry', () => {
  it.each([
    [1440, 446.4, 967.6],
    [1000, 310, 664],
  ])('at W = %i the side column is %f wide and starts at %f', (w, side, right) => {
    expect(sideWidth(w)).toBeCloseTo(side, 9);
    expect(rightEdge(w)).toBeCloseTo(right, 9);
  });

  it.each([
    [
      'financien',
      [
        'Finance · overview 96,108 620×fit fromT 0',
        'Revenue sources 967.6,108 446.4×fit fromR 120',
        'Chat · Finance 96,480 430×328 fromL 60',
        'Work · Finance 967.6,438 446.4×370 fromR 200',
      ],
    ],
    [
      'ops-tandeo',
      [
        'Status · Tandeo 96,108 320×700 fromL 0',
        'Systems & sources 434,108 499.6×300 fromT 100',
        'Chat · Ops · Tandeo 434,428 499.6×380 fromT 160',
        'Today · Tandeo 967.6,108 446.4×700 fromR 220',
      ],
    ],
    ['ops-plumora', ['Ops · Plumora 200,130 620×fit fromT 0', 'Chat · Ops · Plumora 954,130 460×520 fromR 140']],
    [
      'communicatie',
      [
        'Chat · Communications 96,108 400×700 fromL 0',
        'Mailroom 514,108 480×700 fromT 100',
        'Calendar 1054,108 360×fit fromR 180',
        'Actions 1054,400 360×fit fromR 240',
      ],
    ],
    [
      'chief-of-staff',
      [
        'Team 96,108 340×700 fromL 0',
        'What matters now 454,108 460×fit fromT 100',
        'Chat · Chief of Staff 974,108 440×700 fromR 180',
      ],
    ],
    [
      'ochtendbriefing',
      [
        'Chat · Briefing 96,108 420×700 fromL 0',
        'Latest briefing 534,108 460×700 fromT 100',
        'Status 1054,108 360×fit fromR 160',
        'Actions 1054,470 360×fit fromR 220',
      ],
    ],
  ])('arranges %s at 1440 × 900', (id, expected) => {
    expect(lines(byId(id), 1440, 900)).toEqual(expected);
  });

  it.each([
    [
      'financien',
      [
        'Finance · overview 96,108 510×fit fromT 0',
        'Revenue sources 664,108 310×fit fromR 120',
        'Chat · Finance 96,480 430×240 fromL 60',
        'Work · Finance 664,438 310×220 fromR 200',
      ],
    ],
    [
      'ops-tandeo',
      [
        'Status · Tandeo 96,108 320×500 fromL 0',
        'Systems & sources 434,108 380×300 fromT 100',
        'Chat · Ops · Tandeo 434,428 380×220 fromT 160',
        'Today · Tandeo 664,108 310×500 fromR 220',
      ],
    ],
    ['ops-plumora', ['Ops · Plumora 110,130 620×fit fromT 0', 'Chat · Ops · Plumora 514,130 460×440 fromR 140']],
    [
      'communicatie',
      [
        'Chat · Communications 96,108 400×500 fromL 0',
        'Mailroom 514,108 380×500 fromT 100',
        'Calendar 614,108 360×fit fromR 180',
        'Actions 614,360 360×fit fromR 240',
      ],
    ],
    [
      'chief-of-staff',
      [
        'Team 96,108 340×500 fromL 0',
        'What matters now 454,108 400×fit fromT 100',
        'Chat · Chief of Staff 534,108 440×500 fromR 180',
      ],
    ],
    [
      'ochtendbriefing',
      [
        'Chat · Briefing 96,108 420×500 fromL 0',
        'Latest briefing 534,108 400×500 fromT 100',
        'Status 614,108 360×fit fromR 160',
        'Actions 614,400 360×fit fromR 220',
      ],
    ],
  ])('arranges %s at 1000 × 700', (id, expected) => {
    expect(lines(byId(id), 1000, 700)).toEqual(expected);
  });

  it('arranges a custom specialist, its chat never lower than 230', () => {
    expect(lines(custom, 1440, 900)).toEqual([
      'Growth · mission 96,108 560×fit fromT 0',
      'Activity 967.6,108 446.4×fit fromR 120',
      'Chat · Growth 96,470 560×338 fromL 80',
    ]);
    expect(lines(custom, 1000, 700)).toEqual([
      'Growth · mission 96,108 510×fit fromT 0',
      'Activity 664,108 310×fit fromR 120',
      'Chat · Growth 96,470 510×230 fromL 80',
    ]);
  });

  /** Title, corner and size (with the height a fitting window may grow to) once fitted. */
  const fitted = (specialist: Specialist, width: number, height: number) =>
    fitToScreen(arrangement(specialist, { width, height }), { width, height }).map(
      (w) => `${w.title} ${+w.x.toFixed(1)},${w.y} ${+w.width.toFixed(1)}×${w.height ?? `fit≤${w.maxHeight}`}`,
    );

  it.each([
    [
      'financien',
      [
        'Finance · overview 96,108 496.2×fit≤210',
        'Revenue sources 650.2,108 303.8×fit≤310',
        'Chat · Finance 96,336 430×220',
        'Work · Finance 650.2,436 303.8×120',
      ],
    ],
    [
      'ops-tandeo',
      [
        'Status · Tandeo 96,108 320×440',
        'Systems & sources 434,108 380×210',
        'Chat · Ops · Tandeo 434,336 380×220',
        'Today · Tandeo 650.2,108 303.8×440',
      ],
    ],
    [
      'plumora-growth',
      ['Growth · mission 96,108 496.2×fit≤210', 'Activity 650.2,108 303.8×fit≤448', 'Chat · Growth 96,336 496.2×220'],
    ],
  ])('fits %s into 980 × 640: windows give up height, then the chat rises and the one above stops short', (id, expected) => {
    expect(fitted(id === 'plumora-growth' ? custom : byId(id), 980, 640)).toEqual(expected);
  });

  it('leaves every arrangement that fits as it is, and keeps every window in the free area', () => {
    for (const specialist of [...BUILT_IN_SPECIALISTS, custom]) {
      for (const [width, height] of [[980, 640], [1280, 820], [1440, 900], [1920, 1080]] as const) {
        const designed = arrangement(specialist, { width, height });
        const fit = fitToScreen(designed, { width, height });
        if (height >= 820) expect(fit.map(({ maxHeight: _, ...frame }) => frame)).toEqual(designed);
        for (const frame of fit) {
          expect(frame.x).toBeGreaterThanOrEqual(FREE_AREA.left);
          expect(frame.x + frame.width).toBeLessThanOrEqual(width - FREE_AREA.right);
          expect(frame.y + (frame.height ?? frame.maxHeight!)).toBeLessThanOrEqual(height - FREE_AREA.bottom);
        }
      }
    }
  });

  it('gives the specialists without an arrangement no windows', () => {
    expect(arrangement(byId('legal'), { width: 1440, height: 900 })).toEqual([]);
  });

  it('colours windows with the lit palette colour, mint without a palette', () => {
    expect(windowColour(byId('financien'))).toBe('#7FE3A7');
    expect(windowColour(custom)).toBe('#7FE3B6');
  });
});
