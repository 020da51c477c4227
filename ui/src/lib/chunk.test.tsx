import { render, screen } from "@testing-library/react";
import { Suspense } from "react";
import { describe, expect, it, vi } from "vitest";
import { deferred } from "../test/fakeShell";
import { flush } from "../test/act";
import { chunk } from "./chunk";

function Greeting({ name }: { name: string }) {
  return <p data-testid="greeting">Salom, {name}</p>;
}

const fallback = vi.fn();
function Waiting() {
  fallback();
  return <p data-testid="waiting" />;
}

/** Draws the chunk's component, with a fallback that counts how often it was drawn. */
function show(Shown: React.ComponentType<{ name: string }>) {
  fallback.mockClear();
  render(
    <Suspense fallback={<Waiting />}>
      <Shown name="Aziz" />
    </Suspense>,
  );
}

describe("chunk", () => {
  it("reads its code when first drawn, once, and shows the fallback meanwhile", async () => {
    const code = deferred<React.ComponentType<{ name: string }>>();
    const load = vi.fn(() => code.promise);
    const { Component, preload } = chunk(load);
    show(Component);
    expect(screen.getByTestId("waiting")).toBeInTheDocument();
    void preload();
    code.resolve(Greeting);
    await flush();
    expect(screen.getByTestId("greeting")).toHaveTextContent("Salom, Aziz");
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("draws at once, without a fallback, once it was preloaded", async () => {
    const { Component, preload } = chunk(() => Promise.resolve(Greeting));
    await preload();
    show(Component);
    expect(screen.getByTestId("greeting")).toHaveTextContent("Salom, Aziz");
    expect(fallback).not.toHaveBeenCalled();
  });

  it("tries again after a load that failed", async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error("no such file")).mockResolvedValue(Greeting);
    const { preload } = chunk(load);
    await expect(preload()).rejects.toThrow("no such file");
    await expect(preload()).resolves.toBeUndefined();
    expect(load).toHaveBeenCalledTimes(2);
  });
});
