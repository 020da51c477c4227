import logo from "../assets/tavrena-icon-256.png";

/** The application's logo: decorative, so hidden from assistive technology. */
export function BrandIcon({ size, className = "" }: { size: 36 | 44 | 64; className?: string }) {
  const box = { 36: "size-9 rounded-[10px]", 44: "size-11 rounded-xl", 64: "size-16 rounded-2xl" }[size];
  return <img src={logo} alt="" aria-hidden="true" draggable={false} className={`${box} shrink-0 ${className}`} />;
}
