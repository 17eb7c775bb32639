#pragma once

#include <QDialog>
#include <QString>
#include <QVector>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class TFraQueryTree;

// "Consultas": the stored reports the user may print, run one after another
// through a print queue to the preview. Reports chosen while one runs join
// the queue; "&Cancelar" drops the waiting ones.
class TFrmSelQuery final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSelQuery(QWidget* parent = nullptr);
    ~TFrmSelQuery() override;

    struct TSpoolInfo {
        QString Key;
        QString Caption;
    };

    TFraQueryTree* Tree = nullptr;
    QPushButton* btnExecutar = nullptr;
    QPushButton* btnFechar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QLabel* lbCurrent = nullptr;
    QLabel* lbSpool = nullptr;

    // Runs one queued report (the preview, parameters asked); tests replace it.
    std::function<void(const QString& key)> Runner;
    // Shows a catalogued report file; tests replace it.
    std::function<void(const QString& key)> ShowCatalogued;

    const QVector<TSpoolInfo>& Queue() const { return m_queue; }
    bool Processing() const { return m_processing; }

    void Executar();
    void Cancelar();
    void ProcessSpool();
    void UpdateButtons();
    void UpdateSpoolLabels();
    void TreeSelectionChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QVector<TSpoolInfo> m_queue;
    bool m_processing = false;
};
