// The interface's lint: the type-aware TypeScript rules, the rules of hooks and
// the layers of src/ (eslint.layers.js) over everything in ui/. `npm test`
// runs it before the unit tests, with warnings counted as failures. The layout
// is Prettier's (scripts/format): the rules that would fight it are off.

import js from "@eslint/js";
import prettier from "eslint-config-prettier";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";
import { layerRules } from "./eslint.layers.js";

export default tseslint.config(
  { ignores: ["dist/", "node_modules/"] },
  js.configs.recommended,
  tseslint.configs.recommendedTypeChecked,
  {
    languageOptions: {
      parserOptions: {
        projectService: true,
        tsconfigRootDir: import.meta.dirname,
      },
    },
    rules: {
      // A parameter kept only for its place in a contract reads `_name`.
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
      // Commands reject with the native side's error record, not an Error;
      // what the shell rejected with is passed on as it came.
      "@typescript-eslint/only-throw-error": ["error", { allow: [{ from: "file", name: "ApiError" }] }],
      "@typescript-eslint/prefer-promise-reject-errors": [
        "error",
        { allow: [{ from: "file", name: "ApiError" }], allowThrowingUnknown: true },
      ],
    },
  },
  {
    // The stand-ins for the native shell reject as it does: with plain text
    // for a refused call and with a bare error record for a failed command.
    files: ["src/test/**", "src/**/*.test.{ts,tsx}", "e2e/**"],
    rules: {
      "@typescript-eslint/only-throw-error": "off",
      "@typescript-eslint/prefer-promise-reject-errors": "off",
    },
  },
  {
    files: ["src/**/*.{ts,tsx}"],
    ...reactHooks.configs.flat["recommended-latest"],
    languageOptions: { globals: globals.browser },
    rules: {
      ...reactHooks.configs.flat["recommended-latest"].rules,
      // A load's dependencies are checked as an effect's are.
      "react-hooks/exhaustive-deps": ["warn", { additionalHooks: "^useLoad$" }],
    },
  },
  ...layerRules(),
  {
    // Plain scripts run under Node and are in no TypeScript project.
    files: ["**/*.{js,mjs}"],
    extends: [tseslint.configs.disableTypeChecked],
    languageOptions: { globals: globals.node },
  },
  prettier,
);
