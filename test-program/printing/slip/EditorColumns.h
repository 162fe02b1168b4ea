#pragma once
// The columns of a slip page's value-list editor: fitted to the editor (keys whole, values filling
// the rest) unless it is too narrow for that, when they keep their widths and the editor scrolls.
namespace quorbin {

class TValueListEditor;

// From now on, at every resize of the editor.
void FitEditorColumns(TValueListEditor* vle);

} // namespace quorbin
