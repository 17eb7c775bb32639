#pragma once

#include "formpadraogeral.h"

#include <memory>

class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSetGroup;
class TLayoutArea;
class TLayoutBand;
class TLayoutCoord;
class TLayoutDock;
class TXMLLayout;
class TXMLLayoutProperties;

// "Editar Layout XML": a print layout's objects in a tree, the selected one's
// properties in a sheet, and the layout drawn on its dock. The editor works on
// a copy; the layout it was given takes the copy only on OK.
class TFrmLayoutXMLEditor final : public TFormPadraoGeral {
    Q_OBJECT
public:
    // Roles of a tree node: the object it shows, and its image index
    // (0 layout, 1 band, 2 label, 3 field).
    static constexpr int RoleObjeto = Qt::UserRole;
    static constexpr int RoleImagem = Qt::UserRole + 1;

    explicit TFrmLayoutXMLEditor(QWidget* parent = nullptr);
    ~TFrmLayoutXMLEditor() override;

    void Load(TXMLLayout* layout);

    TLayoutDock* Dock() const { return m_dock; }
    // The copy being edited.
    TXMLLayout* Copia() const;
    TDataSetGroup* Grupo() const { return m_group.get(); }
    TLayoutArea* ObjetoAtual() const { return m_current; }
    TXMLLayoutProperties* Propriedades() const { return m_sheet.get(); }
    bool LoadingProperties() const { return m_loadingProperties; }
    // The tree node of an object, searched from the root, depth first, each
    // node's children from the last to the first; nil when there is none.
    QTreeWidgetItem* FindNode(const TLayoutArea* object) const;

    // Handlers, also for tests.
    void SelecionaNo(QTreeWidgetItem* node);
    // The texts of the pop-up menu for the current node, separators as "-".
    QStringList ItensMenu() const;
    void InserirBanda();
    void InserirLabel();
    void InserirCampo();
    void ExcluirObjeto();
    // A value typed or chosen in the property editor's row.
    void PropriedadeEditada(int row, const QString& text);
    void WriteProperties();
    void Ok();

    QTabWidget* pcEsquerda;
    QWidget* tsSchema;
    QTreeWidget* TreeBand;
    QTableWidget* PropEditor;
    QScrollArea* sb;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
    QPushButton* btnTracer;

private:
    void BuildTree();
    void AddBandNodes(TLayoutBand* band, QTreeWidgetItem* node);
    QTreeWidgetItem* NewNode(TLayoutArea* object, QTreeWidgetItem* parent);
    void SetNodeLook(QTreeWidgetItem* node, TLayoutArea* object);
    void UpdateNode(TLayoutArea* object);
    void RemoveNode(TLayoutArea* object);
    void LoadProperties();
    void SelectionChanged(TLayoutArea* area, int kind);
    void LayoutObjectChanged(TLayoutCoord* sender);
    void StructureChanged(TLayoutArea* object, int code);
    // The band that receives a new object: the current node's object when it
    // is a band, else its band.
    TLayoutBand* BandaAlvo() const;
    TLayoutArea* ObjetoDoNo(const QTreeWidgetItem* node) const;
    void MostraMenu(const QPoint& pos);
    void Trace(const QString& line) const;
    void Executa(const std::function<void()>& action);

    TLayoutDock* m_dock;
    TLayoutArea* m_current = nullptr;
    std::unique_ptr<TXMLLayoutProperties> m_sheet;
    std::unique_ptr<TDataSetGroup> m_group;
    TXMLLayout* m_source = nullptr;
    bool m_loadingProperties = false;
    bool m_selecionandoNo = false;
    QObject* m_filtroSaida = nullptr;
};
