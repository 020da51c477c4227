// The weather drawings: a 48-unit picture per condition, the sun or, at night,
// a crescent moon behind the clouds.

import type { ReactNode } from "react";

const SUN = "#f59e0b";
const CLOUD = "#94a3b8";
const MUTED_SKY = "#a8a2b6";
const MUTED_CLOUD = "#c9c3d6";
const RAIN = "#3b82f6";
const MOON = "#a78bfa";
const SNOW = "#60a5fa";
const STORM = "#64748b";
const BOLT = "#facc15";

function Sky({ night, muted, small = false }: { night: boolean; muted: boolean; small?: boolean }) {
  const cx = small ? 17 : 24;
  const cy = small ? 16 : 24;
  const r = small ? 7 : 9;
  if (night) {
    const fill = muted ? MUTED_SKY : MOON;
    return (
      <path
        d={`M${cx + r * 0.3} ${cy - r} a${r} ${r} 0 1 0 ${r * 0.9} ${r * 1.55} a${r * 0.8} ${r * 0.8} 0 0 1 -${r * 0.9} -${r * 1.55}z`}
        fill={fill}
      />
    );
  }
  const colour = muted ? MUTED_SKY : SUN;
  const rays = [0, 45, 90, 135, 180, 225, 270, 315].map((deg) => {
    const rad = (deg * Math.PI) / 180;
    const a = r + 3;
    const b = r + 6;
    return (
      <line
        key={deg}
        x1={cx + a * Math.cos(rad)}
        y1={cy + a * Math.sin(rad)}
        x2={cx + b * Math.cos(rad)}
        y2={cy + b * Math.sin(rad)}
        stroke={colour}
        strokeWidth={2.4}
        strokeLinecap="round"
      />
    );
  });
  return (
    <g>
      <circle cx={cx} cy={cy} r={r} fill={colour} />
      {rays}
    </g>
  );
}

function Cloud({ dy = 0, colour, scale = 1, dx = 0 }: { dy?: number; colour: string; scale?: number; dx?: number }) {
  return (
    <path
      transform={`translate(${dx} ${dy}) scale(${scale})`}
      d="M14 38h22a8 8 0 0 0 0-16 11 11 0 0 0-21-2 8 8 0 0 0-1 18z"
      fill={colour}
    />
  );
}

export interface WeatherIconProps {
  condition: string;
  night?: boolean;
  muted?: boolean;
}

export function WeatherIcon({ condition, night = false, muted = false }: WeatherIconProps) {
  const cloud = muted ? MUTED_CLOUD : CLOUD;
  const wet = muted ? MUTED_SKY : RAIN;
  let body: ReactNode = null;
  switch (condition) {
    case "clear":
      body = <Sky night={night} muted={muted} />;
      break;
    case "mainlyClear":
      body = (
        <>
          <Sky night={night} muted={muted} small />
          <Cloud colour={cloud} scale={0.55} dx={20} dy={16} />
        </>
      );
      break;
    case "partlyCloudy":
      body = (
        <>
          <Sky night={night} muted={muted} small />
          <Cloud colour={cloud} dy={4} />
        </>
      );
      break;
    case "cloudy":
      body = <Cloud colour={cloud} />;
      break;
    case "fog":
      body = (
        <>
          <Cloud colour={cloud} dy={-6} />
          <path d="M10 38h28M14 43h20" stroke={cloud} strokeWidth={2.6} strokeLinecap="round" />
        </>
      );
      break;
    case "rain":
    case "heavyRain": {
      const heavy = condition === "heavyRain";
      const xs = heavy ? [14, 21, 28, 35] : [17, 24, 31];
      const len = heavy ? 9 : 6;
      body = (
        <>
          <Cloud colour={cloud} dy={-7} />
          {xs.map((x) => (
            <line key={x} x1={x} y1={35} x2={x - 3} y2={35 + len} stroke={wet} strokeWidth={2.4} strokeLinecap="round" />
          ))}
        </>
      );
      break;
    }
    case "snow":
      body = (
        <>
          <Cloud colour={cloud} dy={-7} />
          {[17, 24, 31].map((x, i) => (
            <circle key={x} cx={x} cy={i % 2 === 0 ? 38 : 42} r={2.2} fill={muted ? MUTED_SKY : SNOW} />
          ))}
        </>
      );
      break;
    case "thunderstorm":
      body = (
        <>
          <Cloud colour={muted ? MUTED_CLOUD : STORM} dy={-7} />
          <path d="M25 30l-5 9h5l-3 8 8-11h-5l3-6z" fill={muted ? MUTED_SKY : BOLT} />
        </>
      );
      break;
  }
  return (
    <svg
      width={52}
      height={52}
      viewBox="0 0 48 48"
      aria-hidden="true"
      focusable="false"
      data-testid="weather-icon"
      data-condition={condition}
      data-night={night}
    >
      {body}
    </svg>
  );
}
