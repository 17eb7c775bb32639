#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QScrollArea;
class QToolButton;

// One text placed on a character-grid layout, by 1-based line and column.
struct TGRObjetoLayout {
    QString Texto;
    bool IsMacro = false;
    int Linha = 1;
    int Coluna = 1;
    int Linhas = 1;
    int Colunas = 10;
    int Alinhamento = 0;
};

// The editor of a character-grid layout (a page of lines × columns, as a
// dot-matrix printer prints): texts and macro labels ("[Name]") added, moved,
// resized and deleted on the grid, and the layout kept as the XML of a
// property tree. Entries of the host's own at the document's root are kept.
class TfraLayout : public QFrame {
    Q_OBJECT
public:
    explicit TfraLayout(QWidget* parent = nullptr);
    ~TfraLayout() override;

    int Lines() const { return m_linhas; }
    void SetLines(int linhas);
    int Cols() const { return m_colunas; }
    void SetCols(int colunas);
    // Pixels of one cell, before its one-pixel separator.
    static constexpr int PixelsPerCol = 10;
    static constexpr int PixelsPerLine = 16;

    // The macros the user may place; replaced whole.
    QStringList Macros() const { return m_macros; }
    void SetMacros(const QStringList& macros);

    const QVector<TGRObjetoLayout>& Objetos() const { return m_objetos; }
    // The new object's index; it becomes the selected one.
    int AdicionaTexto(const QString& texto, int linha = 1, int coluna = 1);
    int AdicionaMacro(const QString& nome, int linha = 1, int coluna = 1);
    // Both kept inside the grid.
    void Move(int indice, int linha, int coluna);
    void Redimensiona(int indice, int linhas, int colunas);
    void Remove(int indice);
    void SetTexto(int indice, const QString& texto);
    int Selecionado() const { return m_selecionado; }
    void Seleciona(int indice);

    // The document's identifier (its XML_ID), kept from a loaded text.
    QString XmlId() const { return m_xmlId; }
    void SetXmlId(const QString& id) { m_xmlId = id; }
    QString GetXML();
    // An empty text starts a new document with a new identifier.
    void LoadXML(const QString& xml);

    // Told after every change the user makes on the grid.
    std::function<void()> OnAlterado;

    QToolButton* btnTexto;
    QToolButton* btnMacro;
    QToolButton* btnExcluir;
    QWidget* Pagina() const { return m_pagina; }

private:
    friend class TGRReportDockPanel;
    int Adiciona(const TGRObjetoLayout& objeto);
    void Ajusta(TGRObjetoLayout& objeto) const;
    void AtualizaPagina();
    void MontaMenuMacros();
    void Alterado();

    int m_linhas = 60;
    int m_colunas = 80;
    QStringList m_macros;
    QVector<TGRObjetoLayout> m_objetos;
    int m_selecionado = -1;
    QString m_xmlId;
    QString m_texto;
    QScrollArea* m_rolagem;
    QWidget* m_pagina;
};
