"""C++ source split into code, string literals and comments, for the checks in this folder."""
import re

# Where a comment or a literal may start; the code between is copied as it is.
SPECIAL = re.compile(r"/[/*]|[\"']")
RAW_OPENING = re.compile(r'"([^()\\\s]{0,16})\(')
NOT_NEWLINE = re.compile(r"[^\n]")
# A literal runs to its closing quote or the end of the line; a backslash escapes the next character.
LITERAL_BODY = {q: re.compile(r"(?:\\[\s\S]?|[^%s\\\n])*" % q) for q in "\"'"}


def word_before(text, i):
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == "_"):
        j -= 1
    return text[j:i]


def scan(text):
    """Splits C++ source into code (comments and literal contents blanked, so offsets and lines stay),
    the string literals as (offset, contents) and the comments as (offset, text)."""
    code = []
    literals = []
    comments = []
    i, n = 0, len(text)
    while i < n:
        m = SPECIAL.search(text, i)
        if not m:
            code.append(text[i:])
            break
        code.append(text[i:m.start()])
        i = m.start()
        c = text[i]
        if c == "/":
            if text[i + 1] == "/":
                end = text.find("\n", i)
                end = n if end < 0 else end
            else:
                end = text.find("*/", i + 2)
                end = n if end < 0 else end + 2
            comments.append((i, text[i:end]))
            code.append(NOT_NEWLINE.sub(" ", text[i:end]))
            i = end
        elif c == "'" and word_before(text, i)[:1].isdigit():
            code.append(c)  # a digit separator: 1'000'000
            i += 1
        else:
            if c == '"' and word_before(text, i) in ("R", "u8R", "uR", "UR", "LR"):
                m = RAW_OPENING.match(text, i)
                close = ")" + (m.group(1) if m else "") + '"'
                body = i + (len(m.group(0)) if m else 1)
                end = text.find(close, body)
                end = n if end < 0 else end
                contents, stop = text[body:end], min(n, end + len(close))
            else:
                j = LITERAL_BODY[c].match(text, i + 1).end()
                contents, stop = text[i + 1:j], min(n, j + 1)
            if c == '"':
                literals.append((i, contents))
            code.append(c + NOT_NEWLINE.sub(" ", text[i + 1:stop]))
            i = stop
    return "".join(code), literals, comments
