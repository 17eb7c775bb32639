#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QLabel;
class QScrollArea;
class QStatusBar;
class QToolButton;
class TGRCustomReportPnl;
class TGRReportDockPanel;
class TGRReportPanelManager;
class TGRXMLReader;

// The editor of a character-grid layout: a toolbar, the page with its
// rulers in a scroll box and a status bar telling the cell under the mouse
// and the selected object. Texts and macros ("[Name]") are inserted by a
// click on a cell, moved and sized on the grid and edited in "Propriedades";
// the layout is kept as the XML of a property tree whose own entries at the
// document's root (a host's settings) are kept.
class TfraLayout : public QFrame {
    Q_OBJECT
public:
    explicit TfraLayout(QWidget* parent = nullptr);
    ~TfraLayout() override;

    TGRReportDockPanel* Dock;
    TGRReportPanelManager* PM;
    TGRXMLReader* XMLRep;
    QScrollArea* ScrollBox;
    QStatusBar* StatusBar;
    QLabel* lblPosicao;
    QLabel* lblSelecao;
    QToolButton* tnMouse;
    QToolButton* tnAddLabel;
    QToolButton* tnAddMacro;
    QToolButton* tnProp;
    QToolButton* tnDel;
    QToolButton* tnPageProp;

    void GetXML(QString& text);
    void SetXML(const QString& text);
    // The selection text of an object (nil: the active one).
    void UpdateSelection(TGRCustomReportPnl* panel = nullptr);
    bool MacroFlag() const { return m_macroFlag; }

    // The host's calls. The grid keeps every object on it when it shrinks.
    int Lines() const;
    void SetLines(int linhas);
    int Cols() const;
    void SetCols(int colunas);
    QStringList Macros() const;
    void SetMacros(const QStringList& macros);
    const QList<TGRCustomReportPnl*>& Objetos() const;
    // Objects placed by code, in the order of the XML; the new one's index.
    int AdicionaTexto(const QString& texto, int linha = 1, int coluna = 1);
    int AdicionaMacro(const QString& nome, int linha = 1, int coluna = 1);
    // Both kept inside the grid.
    void Move(int indice, int linha, int coluna);
    void Redimensiona(int indice, int linhas, int colunas);
    void Remove(int indice);

    // The document's identifier (its XML_ID), kept from a loaded text.
    QString XmlId() const { return m_xmlId; }
    void SetXmlId(const QString& id) { m_xmlId = id; }
    QString GetXML();
    // An empty text starts a new document with a new identifier.
    void LoadXML(const QString& xml);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Adiciona(const QString& texto, bool macro, int linha, int coluna);
    TGRCustomReportPnl* Objeto(int indice) const;
    void PlaceDock();

    QWidget* m_conteudo;
    QButtonGroup* m_modos;
    bool m_macroFlag = false;
    QString m_xmlId;
};
