import "./installImmediate";
import { mountRoot } from "./Root";
import "./index.css";

mountRoot();
