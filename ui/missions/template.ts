// Role templates are filled with the mission's data and the earlier steps' answers.

/** A name starts with a letter, digit or underscore; hyphens may follow. Spaces inside the braces
 * make it plain text. */
const PLACEHOLDER = /\{\{([A-Za-z0-9_][A-Za-z0-9_-]*)\}\}/g;

export type TemplateVariables = Readonly<Record<string, string | null | undefined>>;

/** Replaces every placeholder in one pass, so a filled-in text that looks like a placeholder stays
 * as it is; a name without a variable (or with a null one) becomes nothing. */
export function fillTemplate(template: string, variables: TemplateVariables): string {
  return template.replace(PLACEHOLDER, (_, name: string) =>
    Object.hasOwn(variables, name) ? (variables[name] ?? '') : '',
  );
}
