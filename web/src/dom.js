// Elements made from data for the page's parts: every value goes in as an
// attribute's value or as text, never as markup. make(doc, tag,
// { name: value }, ...children), the children nodes or strings.
export function make(doc, tag, attributes = {}, ...children) {
  const node = doc.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, String(value));
  node.append(...children);
  return node;
}
