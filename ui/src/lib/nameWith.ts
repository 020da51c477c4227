// Buttons repeated on every card or row ("Tahrirlash", "O'chirish") are told apart by name: each
// is named by its own text, then by the text of what it belongs to (the dish's or the person's
// name), so the name still begins with what the button shows.

/** The attributes that name the control `id` by its own text and then by the element `of`. */
export function nameWith(id: string, of: string): { id: string; "aria-labelledby": string } {
  return { id, "aria-labelledby": `${id} ${of}` };
}
