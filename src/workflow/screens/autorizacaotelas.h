#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QGridLayout;
class QPlainTextEdit;
class QWidget;
class TAutorizacaoDocList;
class TCheckAutorizacao;
class TKxEdit;
class TKxMemo;

// What the three authorisation screens share: the first page's loading from
// the request document, and the openers that the authorisation checker calls.
class TAutorizacaoTelas final {
public:
    // Puts the request, grant and return screens into the checker's hooks, so
    // that sending, granting and returning go through them. Safe to call more than once.
    static void Instala();

    // The openers: each creates its screen, loads it, shows it modally and
    // answers its result. A request without documents raises and shows nothing.
    static bool AbreSolicitacao(TCheckAutorizacao& checker);
    static bool AbreAutorizacao(TCheckAutorizacao& checker);
    static bool AbreRetorno(TCheckAutorizacao& checker, QAction* action);

    // The common first page: the activity's name, the document kind's text,
    // the comments, and one row per document. `semDocumentos` is the refusal
    // raised when the request holds no document.
    static void CarregaCabecalho(TCheckAutorizacao& checker, TKxEdit* atividade, TKxEdit* tipoDoc,
                                 QPlainTextEdit* comentarios);
    static void CarregaDocumentos(TCheckAutorizacao& checker, TAutorizacaoDocList* lista,
                                  const QString& semDocumentos);
    // The grant and return screens' first page, built on the wizard's first
    // sheet: the activity and the document kind on row 0, the user (placed by
    // the screen on row 1), and below, on row 2, the documents under
    // `colunas`, their information and the comments.
    static QGridLayout* Cabecalho(QWidget* sheet, const QString& colaborador, TKxEdit*& atividade,
                                  TKxEdit*& tipoDoc, TKxEdit*& colaboradorEdit);
    static void Documentos(QGridLayout* layout, const QStringList& colunas, bool marcavel,
                           TAutorizacaoDocList*& lista, TKxMemo*& info, TKxMemo*& comentarios);
    // A read-only edit with its caption above it.
    static TKxEdit* EditLeitura(QWidget* parent, const QString& name, const QString& caption);
    // The user's name, or "Cooperador Não encontrado".
    static QString NomeCooperador(qint64 idCooperador);
};
