/*
 * Gives the toolkit's built-in dialogs, menus and buttons Portuguese texts in two ways. A
 * translator looks up each pair of context and source text in a hash built from a fixed table, and
 * returns an empty string when the pair is absent, so the lookup falls through to the next
 * translator or to the English. Instala sets this up once per application: first the toolkit's own
 * pt_BR catalogue if it loads, then this table, then an application-wide event filter. That filter
 * overwrites the texts of the standard buttons of each dialog button box whenever the box is
 * polished or shown.
 */
#include "kxtraducao.h"

#include <QPushButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>

namespace kxtraducao {

// One row of the table: the context the toolkit passes to translate (usually its class name), the
// exact English source text, and the Portuguese that replaces it.
struct TTexto {
    const char* Contexto;
    const char* Original;
    const char* Traducao;
};

// Context and original must match the toolkit's own strings exactly, including the ampersand that
// marks the mnemonic letter and trailing punctuation such as "..." or ":". Any difference means
// the key is never found and the text falls through. Rows with the same original under different
// contexts, such as "Cancel" under QPlatformTheme and QProgressDialog, are separate keys.
const TTexto Textos[] = {
    // Standard buttons of message boxes and button boxes.
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Cancel", "Cancelar"},
    {"QPlatformTheme", "&Yes", "&Sim"},
    {"QPlatformTheme", "&No", "&Não"},
    {"QPlatformTheme", "Yes to &All", "Sim para &todos"},
    {"QPlatformTheme", "N&o to All", "N&ão para todos"},
    {"QPlatformTheme", "Close", "Fechar"},
    {"QPlatformTheme", "Save", "Salvar"},
    {"QPlatformTheme", "Save All", "Salvar todos"},
    {"QPlatformTheme", "Open", "Abrir"},
    {"QPlatformTheme", "Apply", "Aplicar"},
    {"QPlatformTheme", "Help", "Ajuda"},
    {"QPlatformTheme", "Discard", "Descartar"},
    {"QPlatformTheme", "Reset", "Redefinir"},
    {"QPlatformTheme", "Restore Defaults", "Restaurar padrões"},
    {"QPlatformTheme", "Abort", "Abortar"},
    {"QPlatformTheme", "Retry", "Tentar novamente"},
    {"QPlatformTheme", "Ignore", "Ignorar"},
    // The same buttons where the desktop's theme names them.
    {"QGnomeTheme", "&OK", "&OK"},
    {"QGnomeTheme", "&Save", "&Salvar"},
    {"QGnomeTheme", "&Cancel", "&Cancelar"},
    {"QGnomeTheme", "&Close", "&Fechar"},
    {"QGnomeTheme", "Close without Saving", "Fechar sem salvar"},
    // Message boxes and progress boxes.
    {"QMessageBox", "Show Details...", "Mostrar detalhes..."},
    {"QMessageBox", "Hide Details...", "Ocultar detalhes..."},
    {"QProgressDialog", "Cancel", "Cancelar"},
    // The window menu and the title buttons of the screens in the work area.
    {"QMdiSubWindow", "&Restore", "&Restaurar"},
    {"QMdiSubWindow", "&Move", "&Mover"},
    {"QMdiSubWindow", "&Size", "&Tamanho"},
    {"QMdiSubWindow", "Mi&nimize", "Mi&nimizar"},
    {"QMdiSubWindow", "Ma&ximize", "Ma&ximizar"},
    {"QMdiSubWindow", "Stay on &Top", "Manter em &primeiro plano"},
    {"QMdiSubWindow", "&Close", "&Fechar"},
    {"QMdiSubWindow", "Minimize", "Minimizar"},
    {"QMdiSubWindow", "Maximize", "Maximizar"},
    {"QMdiSubWindow", "Restore Down", "Restaurar"},
    {"QMdiSubWindow", "Restore", "Restaurar"},
    {"QMdiSubWindow", "Close", "Fechar"},
    {"QMdiSubWindow", "Help", "Ajuda"},
    {"QMdiSubWindow", "Shade", "Recolher"},
    {"QMdiSubWindow", "Unshade", "Expandir"},
    // Print preview.
    {"QPrintPreviewDialog", "Print Preview", "Visualização da Impressão"},
    {"QPrintPreviewDialog", "Next page", "Próxima página"},
    {"QPrintPreviewDialog", "Previous page", "Página anterior"},
    {"QPrintPreviewDialog", "First page", "Primeira página"},
    {"QPrintPreviewDialog", "Last page", "Última página"},
    {"QPrintPreviewDialog", "Fit width", "Ajustar à largura"},
    {"QPrintPreviewDialog", "Fit page", "Ajustar à página"},
    {"QPrintPreviewDialog", "Zoom in", "Aumentar"},
    {"QPrintPreviewDialog", "Zoom out", "Diminuir"},
    {"QPrintPreviewDialog", "Portrait", "Retrato"},
    {"QPrintPreviewDialog", "Landscape", "Paisagem"},
    {"QPrintPreviewDialog", "Show single page", "Uma página"},
    {"QPrintPreviewDialog", "Show facing pages", "Páginas lado a lado"},
    {"QPrintPreviewDialog", "Show overview of all pages", "Todas as páginas"},
    {"QPrintPreviewDialog", "Print", "Imprimir"},
    {"QPrintPreviewDialog", "Page setup", "Configurar página"},
    {"QPrintPreviewDialog", "Page Setup", "Configurar Página"},
    {"QPrintPreviewDialog", "Export to PDF", "Exportar para PDF"},
    {"QPrintPreviewDialog", "Export", "Exportar"},
    {"QPrintPreviewDialog", "PDF files (*.pdf)", "Arquivos PDF (*.pdf)"},
    // Print dialog.
    {"QPrintDialog", "Print", "Imprimir"},
    {"QPrintDialog", "&Print", "&Imprimir"},
    {"QPrintDialog", "&Options >>", "&Opções >>"},
    {"QPrintDialog", "&Options <<", "&Opções <<"},
    {"QPrintDialog", "Print to File (PDF)", "Imprimir em arquivo (PDF)"},
    {"QPrintDialog", "Local file", "Arquivo local"},
    {"QPrintDialog", "Write PDF file", "Gravar arquivo PDF"},
    {"QPrintDialog", "All Pages", "Todas as páginas"},
    {"QPrintDialog", "Odd Pages", "Páginas ímpares"},
    {"QPrintDialog", "Even Pages", "Páginas pares"},
    {"QPrintDialog", "Print To File ...", "Imprimir em arquivo..."},
    {"QPrintWidget", "Printer", "Impressora"},
    {"QPrintWidget", "&Name:", "&Nome:"},
    {"QPrintWidget", "P&roperties", "P&ropriedades"},
    {"QPrintWidget", "Location:", "Local:"},
    {"QPrintWidget", "Preview", "Visualizar"},
    {"QPrintWidget", "Type:", "Tipo:"},
    {"QPrintWidget", "Output &file:", "&Arquivo de saída:"},
    {"QPrintSettingsOutput", "Copies", "Cópias"},
    {"QPrintSettingsOutput", "Copies:", "Cópias:"},
    {"QPrintSettingsOutput", "Collate", "Agrupar"},
    {"QPrintSettingsOutput", "Reverse", "Ordem inversa"},
    {"QPrintSettingsOutput", "Print range", "Intervalo de impressão"},
    {"QPrintSettingsOutput", "Print all", "Imprimir tudo"},
    {"QPrintSettingsOutput", "Pages from", "Páginas de"},
    {"QPrintSettingsOutput", "to", "até"},
    {"QPrintSettingsOutput", "Pages", "Páginas"},
    {"QPrintSettingsOutput", "Current Page", "Página atual"},
    {"QPrintSettingsOutput", "Selection", "Seleção"},
    {"QPrintSettingsOutput", "Output Settings", "Configurações de saída"},
    {"QPrintSettingsOutput", "Options", "Opções"},
    {"QPrintSettingsOutput", "Color Mode", "Modo de cor"},
    {"QPrintSettingsOutput", "Color", "Colorido"},
    {"QPrintSettingsOutput", "Grayscale", "Tons de cinza"},
    {"QPrintSettingsOutput", "Double Sided Printing", "Impressão frente e verso"},
    {"QPrintSettingsOutput", "Off", "Desligada"},
    {"QPrintSettingsOutput", "Long side binding", "Encadernação pela borda longa"},
    {"QPrintSettingsOutput", "Short side binding", "Encadernação pela borda curta"},
    {"QPrintSettingsOutput", "Page Set:", "Páginas:"},
    {"QPageSetupWidget", "Paper", "Papel"},
    {"QPageSetupWidget", "Page size:", "Tamanho da página:"},
    {"QPageSetupWidget", "Width:", "Largura:"},
    {"QPageSetupWidget", "Height:", "Altura:"},
    {"QPageSetupWidget", "Paper source:", "Origem do papel:"},
    {"QPageSetupWidget", "Orientation", "Orientação"},
    {"QPageSetupWidget", "Portrait", "Retrato"},
    {"QPageSetupWidget", "Landscape", "Paisagem"},
    {"QPageSetupWidget", "Reverse landscape", "Paisagem invertida"},
    {"QPageSetupWidget", "Reverse portrait", "Retrato invertido"},
    {"QPageSetupWidget", "Margins", "Margens"},
    {"QPageSetupWidget", "top margin", "margem superior"},
    {"QPageSetupWidget", "left margin", "margem esquerda"},
    {"QPageSetupWidget", "right margin", "margem direita"},
    {"QPageSetupWidget", "bottom margin", "margem inferior"},
    {"QPageSetupWidget", "Page Layout", "Disposição da página"},
    {"QPageSetupWidget", "Page order:", "Ordem das páginas:"},
    {"QPageSetupWidget", "Pages per sheet:", "Páginas por folha:"},
    {"QPageSetupWidget", "Custom", "Personalizado"},
    {"QPageSetupWidget", "Millimeters (mm)", "Milímetros (mm)"},
    {"QPageSetupWidget", "Inches (in)", "Polegadas (in)"},
    {"QPageSetupWidget", "Points (pt)", "Pontos (pt)"},
    // File dialog.
    {"QFileDialog", "Look in:", "Examinar:"},
    {"QFileDialog", "File &name:", "&Nome do arquivo:"},
    {"QFileDialog", "Files of type:", "Arquivos do tipo:"},
    {"QFileDialog", "&Open", "&Abrir"},
    {"QFileDialog", "Open", "Abrir"},
    {"QFileDialog", "&Save", "&Salvar"},
    {"QFileDialog", "Save As", "Salvar como"},
    {"QFileDialog", "All Files (*)", "Todos os arquivos (*)"},
    {"QFileDialog", "Back", "Voltar"},
    {"QFileDialog", "Forward", "Avançar"},
    {"QFileDialog", "Parent Directory", "Pasta acima"},
    {"QFileDialog", "Create New Folder", "Criar nova pasta"},
    {"QFileDialog", "List View", "Lista"},
    {"QFileDialog", "Detail View", "Detalhes"},
    {"QFileDialog", "&New Folder", "&Nova pasta"},
    {"QFileDialog", "&Delete", "&Excluir"},
    {"QFileDialog", "&Rename", "&Renomear"},
    {"QFileDialog", "Show &hidden files", "Mostrar arquivos &ocultos"},
    {"QFileDialog", "Files", "Arquivos"},
    {"QFileSystemModel", "Name", "Nome"},
    {"QFileSystemModel", "Size", "Tamanho"},
    {"QFileSystemModel", "Type", "Tipo"},
    {"QFileSystemModel", "Date Modified", "Modificado em"},
    {"QFileSystemModel", "Computer", "Computador"},
    // The edit menus of line edits and memos.
    {"QLineEdit", "&Undo", "&Desfazer"},
    {"QLineEdit", "&Redo", "&Refazer"},
    {"QLineEdit", "Cu&t", "Recor&tar"},
    {"QLineEdit", "&Copy", "&Copiar"},
    {"QLineEdit", "&Paste", "C&olar"},
    {"QLineEdit", "Delete", "Excluir"},
    {"QLineEdit", "Select All", "Selecionar tudo"},
    {"QWidgetTextControl", "&Undo", "&Desfazer"},
    {"QWidgetTextControl", "&Redo", "&Refazer"},
    {"QWidgetTextControl", "Cu&t", "Recor&tar"},
    {"QWidgetTextControl", "&Copy", "&Copiar"},
    {"QWidgetTextControl", "&Paste", "C&olar"},
    {"QWidgetTextControl", "Delete", "Excluir"},
    {"QWidgetTextControl", "Select All", "Selecionar tudo"},
};

// Builds the hash key for a pair, used both when filling the hash and when looking it up, so both
// sides must go through here.
QString Chave(const char* context, const char* sourceText)
{
    // The separator keeps pairs apart that would otherwise concatenate to the same string. For
    // example, context "AB" with text "C" and context "A" with text "BC" give different keys.
    return QString::fromUtf8(context) + QLatin1Char('\x1f') + QString::fromUtf8(sourceText);
}

// A guarded pointer that becomes null if the installed translator is destroyed, which lets Instala
// install again after that. While the translator is alive, further calls return at once.
QPointer<TKxTraducao> g_instalada;

// The standard buttons of every dialog button box (message boxes, input
// boxes, the screens' own dialogs) get their Portuguese texts when the box is
// shown: a desktop's platform theme may hand the toolkit its own English
// texts ("Cancel"), which no translator reaches.
class TBotoesEmPortugues final : public QObject {
public:
    using QObject::QObject;

    // Sees the events of every object in the application, because Instala installs it on the
    // application object, and acts only on button boxes.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Polish comes before the box is first painted, so the texts are right from the start.
        // Show repeats the work each time the box is shown again, covering buttons a theme
        // relabelled in between.
        if (event->type() == QEvent::Show || event->type() == QEvent::Polish) {
            if (auto* caixa = qobject_cast<QDialogButtonBox*>(watched))
                Traduz(caixa);
        }
        // The event is never consumed, so the box still polishes and shows as usual.
        return false;
    }

    // Static, so it can also be applied to a box directly, without going through the filter.
    static void Traduz(QDialogButtonBox* caixa)
    {
        static const struct {
            QDialogButtonBox::StandardButton Botao;
            const char* Texto;
        } textos[] = {
            {QDialogButtonBox::Ok, "OK"},
            {QDialogButtonBox::Cancel, "Cancelar"},
            {QDialogButtonBox::Yes, "&Sim"},
            {QDialogButtonBox::YesToAll, "Sim para &todos"},
            {QDialogButtonBox::No, "&Não"},
            {QDialogButtonBox::NoToAll, "N&ão para todos"},
            {QDialogButtonBox::Close, "Fechar"},
            {QDialogButtonBox::Save, "Salvar"},
            {QDialogButtonBox::SaveAll, "Salvar todos"},
            {QDialogButtonBox::Open, "Abrir"},
            {QDialogButtonBox::Discard, "Descartar"},
            {QDialogButtonBox::Apply, "Aplicar"},
            {QDialogButtonBox::Reset, "Redefinir"},
            {QDialogButtonBox::RestoreDefaults, "Restaurar padrões"},
            {QDialogButtonBox::Help, "Ajuda"},
            {QDialogButtonBox::Abort, "Abortar"},
            {QDialogButtonBox::Retry, "Tentar novamente"},
            {QDialogButtonBox::Ignore, "Ignorar"},
        };
        // Goes through every standard button the table knows, but touches only those the box
        // actually has.
        for (const auto& texto : textos) {
            // button returns null for a standard button that this box does not contain, so absent
            // buttons are skipped.
            if (QPushButton* botao = caixa->button(texto.Botao)) {
                const QString portugues = QString::fromUtf8(texto.Texto);
                // Compares first, so that repeated Show and Polish events leave already translated
                // buttons alone instead of setting the same text again.
                if (botao->text() != portugues)
                    botao->setText(portugues);
            }
        }
    }
};

} // namespace kxtraducao

// Copies the static table into the hash once, so each translate call is a single hash lookup. If a
// key occurred twice, insert would keep the later row.
TKxTraducao::TKxTraducao(QObject* parent) : QTranslator(parent)
{
    for (const kxtraducao::TTexto& texto : kxtraducao::Textos)
        m_textos.insert(kxtraducao::Chave(texto.Contexto, texto.Original), QString::fromUtf8(texto.Traducao));
}

// Needs a running application, because the translators and the filter are parented to it and are
// freed along with it.
void TKxTraducao::Instala()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is nothing to install into. A live g_instalada means this has
    // already been done.
    if (!app || kxtraducao::g_instalada)
        return;
    // Debian's Portuguese of the toolkit, when installed, for the texts the
    // table lacks; without it those stay as the toolkit has them. The table,
    // installed after it, is asked first.
    auto* toolkit = new QTranslator(app);
    // Looks for a file named qtbase_ plus the locale (pt_BR and its fallbacks) in the toolkit's
    // translation directory. If none loads, the translator is freed and nothing of it stays
    // installed.
    if (toolkit->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(toolkit);
    else
        delete toolkit;
    // Installed after the toolkit catalogue, so the table is searched before it.
    kxtraducao::g_instalada = new TKxTraducao(app);
    QCoreApplication::installTranslator(kxtraducao::g_instalada);
    // Parented to the application, so the filter lives as long as the application does and is
    // never freed separately.
    app->installEventFilter(new kxtraducao::TBotoesEmPortugues(app));
}

// Plural count and disambiguation are ignored: a text gets the same Portuguese whatever they are.
QString TKxTraducao::translate(const char* context, const char* sourceText, const char* disambiguation, int n) const
{
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    // A null context or text cannot form a key; the empty result lets the next translator or the
    // source text stand.
    if (!context || !sourceText)
        return QString();
    // value returns an empty string for a missing key, which the toolkit takes as "not translated
    // here".
    return m_textos.value(kxtraducao::Chave(context, sourceText));
}
