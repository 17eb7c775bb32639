#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TCheckAcess;
class TOcorrenciaMap;

// The occurrence map: per occurrence type, who the workflow alerts, how often
// its watcher checks, the query that finds the occurrences and the days of
// notice. Pick the type, fill the map, and reaching the last page saves it.
class TmanOcorrenciaMap : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TmanOcorrenciaMap(QWidget* parent = nullptr);
    ~TmanOcorrenciaMap() override;

    // Nil: the program-wide access checker (users, cells and the right to change the query).
    TCheckAcess* Acesso = nullptr;
    TOcorrenciaMap* Mapa() const { return m_mapa.get(); }

    QComboBox* cbOcorrenciaTipo;
    QWidget* tbsDestinatario;
    QWidget* tbsSave;
    QRadioButton* rbColaboradores;
    QRadioButton* rbCelulas;
    QGroupBox* rgDestinatario;
    QComboBox* cbDest;
    QLineEdit* Obs;
    QCheckBox* Ativo;
    QCheckBox* Publica;
    QCheckBox* chkEmail;
    QLineEdit* EdtQtdDiasAviso;
    QRadioButton* rbDiasAntes;
    QRadioButton* rbDiasDepois;
    QPlainTextEdit* consulta;
    QLabel* lbProxima;
    QLabel* lbUltima;
    QGroupBox* gpFreq;
    QRadioButton* rbHora;
    QLineEdit* horas;
    QRadioButton* rbDia;
    QRadioButton* rbMes;
    QComboBox* diames;
    QRadioButton* rbSemana;
    QComboBox* diasemana;
    QLineEdit* HoraExata;
    QPushButton* BitBtn1;

    // 0 "Colaboradores", 1 "Células".
    int DestinatarioIndex() const;
    void rgDestinatarioClick();
    void AtualizaFrequencia();
    void BitBtn1Click();
    // The map of the chosen type into the controls.
    void CarregaMapa();
    // The controls into the map, stored with its next check.
    void SalvaMapa();

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    TCheckAcess* AcessoEfetivo() const;
    // The time typed, blanks as spaces ("  :  " when nothing was typed).
    QString HoraExataDigitada() const;

    std::unique_ptr<TOcorrenciaMap> m_mapa;
};
