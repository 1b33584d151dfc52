-- Sessions ended by a change of their user (password, group, removal) made
-- by another process: one row per user, ATE the date-time (the platform's
-- number of days) until which the user's sessions opened end. Every host of
-- the installation reads them from here, whatever its program folder.
CREATE TABLE KUVSYS_SESSOES_REVOGADAS (
  USUARIO VARCHAR(50) NOT NULL PRIMARY KEY,
  ATE DOUBLE PRECISION NOT NULL
);
